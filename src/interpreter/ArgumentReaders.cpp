// Argument readers: punctuation, values, variables, index checks and the
// print-style argument lists with which every built-in reads its arguments.
//
// Every reader does nothing once the run is aborted, reports at most one error
// through MacroError, and leaves its output untouched when it fails.

#include "interpreter/Macro.h"

#include "data/Rounding.h"
#include "interpreter/BusyState.h"
#include "interpreter/ValueKinds.h"

#include <QCoreApplication>

using namespace valueKinds;

namespace {

// Built-in ids of the print-style commands whose argument list may be left out.
constexpr quint16 kPrintId = 0;
constexpr quint16 kPrintfId = 1;
constexpr quint16 kConcatId = 51;
// The string built-ins that GetString reads as a character.
constexpr quint16 kTabId = 58;
constexpr quint16 kNewlineId = 59;

bool isOpeningBracket(quint16 code) { return code == Token::LeftBracket || code == Token::LeftParen; }

} // namespace

// ---- punctuation ----

void Macro::GetLeftParen()
{
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    if (currentCode != Token::LeftParen)
        MacroError(message(Msg::LeftArrayParenExpected), false);
}

void Macro::GetRightParen()
{
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    if (currentCode != Token::RightParen)
        MacroError(message(Msg::RightArrayParenExpected), false);
}

// Takes "[" or "(" alike, where GetLeftParen insists on "(".
void Macro::GetLeftArrayParen()
{
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    if (!isOpeningBracket(currentCode))
        MacroError(message(Msg::LeftArrayParenExpected), false);
}

// Takes either closing form without comparing it with the opening one, so "[" may be closed by
// ")".
void Macro::GetRightArrayParen()
{
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    if (currentCode != Token::RightBracket && currentCode != Token::RightParen)
        MacroError(message(Msg::RightArrayParenExpected), false);
}

void Macro::GetComma()
{
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    if (currentCode != Token::Comma)
        MacroError(message(Msg::CommaExpected), false);
}

// Consumes a token only if it is a comma. Anything else is put back, so the caller can go on to
// read it as if nothing had been tried.
bool Macro::GetOptionalComma()
{
    if (currentCode == Token::Aborted)
        return false;
    GetToken();
    if (currentCode == Token::Comma)
        return true;
    PutTokenBack();
    return false;
}

// Only C lets a command without arguments carry an empty "()". Once "(" has been read the ")" is
// required; in the other flavours no token is touched.
void Macro::NoParameters()
{
    if (currentCode == Token::Aborted || flavour != Flavour::C)
        return;
    GetToken();
    if (currentCode == Token::LeftParen)
        GetRightParen();
    else
        PutTokenBack();
}

// ---- values ----

void Macro::GetInt(int &value)
{
    // Integers pass unchanged and reals go through roundToInt; a bool, string or array is refused.
    // The caller's value stays as it was on every failing path, so it can hold a default
    // beforehand.
    if (currentCode == Token::Aborted)
        return;
    Variable v = GetExpression();
    // The expression may have failed halfway. This local is the only holder of what it returned,
    // so it goes to deleteArray before leaving; the other value readers do the same.
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return;
    }
    if (v.type.code == VariableType::Int) {
        value = v.value.intValue;
    } else if (v.type.code == VariableType::Double) {
        value = roundToInt(v.value.doubleValue);
    } else {
        v.deleteArray();
        MacroError(message(Msg::NumericExpressionExpected), true);
    }
}

void Macro::GetNumber(double &value)
{
    if (currentCode == Token::Aborted)
        return;
    Variable v = GetExpression();
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return;
    }
    if (isScalarNumber(v)) {
        value = scalarAsDouble(v);
    } else {
        v.deleteArray();
        MacroError(message(Msg::NumericExpressionExpected), true);
    }
}

void Macro::GetBool(bool &value)
{
    if (currentCode == Token::Aborted)
        return;
    Variable v = GetExpression();
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return;
    }
    // Outside C only a real bool will do. In C a value that asCInteger accepts also counts: 2
    // gives true and 0 gives false.
    qint32 i = 0;
    if (v.type.code == VariableType::Bool) {
        value = v.value.boolValue;
    } else if (flavour == Flavour::C && asCInteger(v, i)) {
        value = i != 0;
    } else {
        v.deleteArray();
        MacroError(message(Msg::LogicalExpressionExpected), true);
    }
}

void Macro::GetStringExpression(QString &text)
{
    if (currentCode == Token::Aborted)
        return;
    Variable v = GetExpression();
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return;
    }
    if (v.type.code == VariableType::String) {
        // The text must be copied out before deleteArray lets go of the string it points to. A
        // null string pointer reads as empty text.
        text = v.value.string ? *v.value.string : QString();
        v.deleteArray();
    } else {
        v.deleteArray();
        MacroError(message(Msg::StringExpressionExpected), true);
    }
}

void Macro::GetArrayExpression(Variable &array)
{
    if (currentCode == Token::Aborted)
        return;
    Variable v = GetExpression();
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return;
    }
    // The value passes to the caller together with its storage, so no deleteArray follows here,
    // not even when the test below reports a non-array.
    array = v;
    if (!v.isArray())
        MacroError(message(Msg::ArrayExpressionExpected), true);
}

// ---- variables ----

void Macro::GetDeclaredVariable(StackLocation &location)
{
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    // An unknown name gets a message of its own, so that a misspelt or undeclared variable is not
    // reported as a wrong kind of token.
    if (currentCode == Token::VariableName)
        location = currentLocation;
    else if (currentCode == Token::Unresolved)
        MacroError(message(Msg::UndefinedIdentifier), false);
    else
        MacroError(message(Msg::VariableExpected), false);
}

void Macro::GetGlobalStackIndex(int &index)
{
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    // The global flag matters because the index alone does not tell a global from a local: the
    // caller receives nothing but the number.
    if (currentCode == Token::VariableName && currentLocation.global)
        index = currentLocation.index;
    else
        MacroError(message(Msg::ArrayVariableExpected)
                       + QCoreApplication::translate("Macro", ": a global array is needed here, declared outside "
                                                              "every program, procedure and function"),
                   false);
}

namespace {

// What a reader asks for. It selects both the types acceptsKind() lets through and the message
// refusal() gives, so a new kind needs a case in each.
enum class ArrayKinds { AnyArray, Numeric, Bool };

bool acceptsKind(ArrayKinds kinds, const Variable &v)
{
    switch (kinds) {
    case ArrayKinds::AnyArray:
        // This relies on the order of the type codes: those from ShortArray to StringArray count
        // as arrays. Moving a code into or out of that range changes what is accepted, here and in
        // GetArrayPointer().
        return v.type.code >= VariableType::ShortArray && v.type.code <= VariableType::StringArray;
    case ArrayKinds::Numeric:
        return v.isNumericArray();
    case ArrayKinds::Bool:
        return v.type.code == VariableType::BoolArray;
    }
    return false;
}

Msg refusal(ArrayKinds kinds)
{
    switch (kinds) {
    case ArrayKinds::AnyArray:
        return Msg::ArrayVariableExpected;
    case ArrayKinds::Numeric:
        return Msg::NumericArrayVariableExpected;
    case ArrayKinds::Bool:
        return Msg::BooleanVariableExpected;
    }
    return Msg::ArrayVariableExpected;
}

// The element of the array-list variable just read, after its bracketed index;
// null after an error.
Variable *listElement(Macro &m)
{
    // Kept in a local because reading the index runs through GetToken() and may replace
    // currentValue, for instance when the index is itself a variable.
    Variable list = m.currentValue;
    m.GetToken();
    if (!isOpeningBracket(m.currentCode)) {
        m.MacroError(m.message(Msg::LeftParenExpected), false);
        return nullptr;
    }
    int index = 0;
    m.GetSingleDimensionArrayIndex(index, list);
    m.GetRightArrayParen();
    // One test covers both reads above: if the index fails, GetRightArrayParen() returns at once,
    // and index is still 0 and must not be used.
    if (m.currentCode == Token::Aborted)
        return nullptr;
    return list.arrayListElement(unsigned(index));
}

// Common body of GetArray, GetNumericArray and GetBoolArray. It accepts a plain array variable or,
// except for bool arrays, an indexed element of an array list.
void readArrayVariable(Macro &m, Variable &out, ArrayKinds kinds)
{
    if (m.currentCode == Token::Aborted)
        return;
    m.GetToken();
    if (m.currentCode != Token::VariableName) {
        m.MacroError(m.message(refusal(kinds)), false);
        return;
    }
    // When a bool array is wanted, a list falls through to acceptsKind() and is refused there,
    // without its index being read.
    if (m.currentValue.type.code == VariableType::ArrayList && kinds != ArrayKinds::Bool) {
        Variable *element = listElement(m);
        if (!element)
            return;
        // Only the numeric case has to look at the element's type; for AnyArray whatever the list
        // holds is accepted.
        if (kinds == ArrayKinds::Numeric && !element->isNumericArray()) {
            m.MacroError(m.message(refusal(kinds)), false);
            return;
        }
        out = *element;
        // The storage still belongs to the variable or list. The mark tells later code, such as
        // ownCopy() in the array assignments, to copy it before keeping it.
        out.reference = true;
        return;
    }
    if (!acceptsKind(kinds, m.currentValue)) {
        m.MacroError(m.message(refusal(kinds)), false);
        return;
    }
    out = m.currentValue;
    out.reference = true;
}

} // namespace

void Macro::GetArray(Variable &array) { readArrayVariable(*this, array, ArrayKinds::AnyArray); }

void Macro::GetNumericArray(Variable &array) { readArrayVariable(*this, array, ArrayKinds::Numeric); }

void Macro::GetBoolArray(Variable &array) { readArrayVariable(*this, array, ArrayKinds::Bool); }

// Hands out the address of the variable itself rather than a marked copy, so that the caller can
// change or replace the array in place. The pointer is set only on success.
void Macro::GetArrayPointer(Variable *&array)
{
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    if (currentCode != Token::VariableName) {
        MacroError(message(Msg::ArrayVariableExpected), false);
        return;
    }
    const qint32 kind = currentValue.type.code;
    if (kind == VariableType::ArrayList) {
        // Saved first, since looking at the next token may move currentLocation, and the unindexed
        // case below still needs the list's own place.
        const StackLocation location = currentLocation;
        GetToken();
        const bool indexed = isOpeningBracket(currentCode);
        // listElement() reads the bracket again and takes the list from currentValue, so the
        // bracket goes back and currentValue must still hold the list here.
        PutTokenBack();
        if (indexed) {
            Variable *element = listElement(*this);
            if (element)
                array = element;
            return;
        }
        // A list name without an index means the list itself, not one of its elements.
        StackRecord *record = nullptr;
        GetStackRecord(location, &record);
        if (record)
            array = &record->variable;
        return;
    }
    if (kind < VariableType::ShortArray || kind > VariableType::StringArray) {
        MacroError(message(Msg::ArrayVariableExpected), false);
        return;
    }
    StackRecord *record = nullptr;
    GetStackRecord(currentLocation, &record);
    if (record)
        array = &record->variable;
}

// ---- a string operand ----

void Macro::GetString(QString &text)
{
    if (currentCode == Token::Aborted) {
        currentStringLiteral.clear();
        return;
    }
    GetToken();
    QString result;
    bool ok = true;
    // Reads one operand and no operators: a literal, a string variable, an element of a string
    // array, or a function call. It does not go through GetExpression().
    switch (currentCode) {
    case Token::StringLiteral:
        result = currentStringLiteral;
        break;
    case Token::VariableName:
        if (currentValue.type.code == VariableType::String) {
            result = currentValue.value.string ? *currentValue.value.string : QString();
        } else if (currentValue.type.code == VariableType::StringArray) {
            Variable array = currentValue;
            GetToken();
            if (!isOpeningBracket(currentCode)) {
                ok = false;
                break;
            }
            int index = 0;
            GetSingleDimensionArrayIndex(index, array);
            GetRightArrayParen();
            // The error has been reported already, so this leaves directly instead of going
            // through ok, which would report a second one.
            if (currentCode == Token::Aborted)
                return;
            result = array.stringAt(unsigned(index));
        } else {
            ok = false;
        }
        break;
    case Token::BuiltInStringFunction:
    case Token::BuiltInNumericFunction:
    case Token::UserFunction:
        if (currentCode == Token::BuiltInStringFunction && currentBuiltInId == kTabId) {
            result = QStringLiteral("\t");
        } else if (currentCode == Token::BuiltInStringFunction && currentBuiltInId == kNewlineId) {
            result = QStringLiteral("\n");
        } else {
            // Whether a function yields a string is known only from its result, so numeric
            // built-ins and user functions are run as well, and refused afterwards if the result
            // is something else.
            Variable v = ExecuteFunction();
            if (currentCode == Token::Aborted) {
                v.deleteArray();
                return;
            }
            ok = v.type.code == VariableType::String;
            if (ok)
                result = v.value.string ? *v.value.string : QString();
            v.deleteArray();
        }
        break;
    default:
        ok = false;
        break;
    }
    if (!ok) {
        text.clear();
        MacroError(message(Msg::StringExpressionExpected), false);
        return;
    }
    // The result is also left behind as if a literal had just been read, so code that looks at the
    // current token sees the same text whichever form the operand had.
    text = result;
    currentStringLiteral = result;
    currentCode = Token::StringLiteral;
}

// ---- ranges and indexes ----

void Macro::GetMinMaxIndex(Variable &array, int *first, int *last)
{
    if (currentCode == Token::Aborted)
        return;
    // Reads the rest of an argument list after the array: either ")" alone, meaning the whole
    // array, or ", first, last)". An empty array has no valid range and is an error.
    const qint64 n = array.size();
    if (n == 0) {
        MacroError(message(Msg::ArrayWithTwoPointsExpected), true);
        return;
    }
    qint64 from = 0;
    qint64 to = n - 1;
    GetToken();
    if (currentCode == Token::Comma) {
        int a = 0;
        int b = int(n - 1);
        GetInt(a);
        GetComma();
        GetInt(b);
        from = a;
        to = b;
        // With 10 elements, "2, 20" becomes 2 and 9 in C, and 1 and 9 elsewhere, where counting
        // starts at 1. Bounds outside the array are clamped without an error. They are not put in
        // order, so "8, 3" in C gives first 8 and last 3.
        if (flavour != Flavour::C) {
            --from;
            --to;
        }
        from = qBound<qint64>(0, from, n - 1);
        to = qBound<qint64>(0, to, n - 1);
    } else {
        PutTokenBack();
    }
    // Either pointer may be null if the caller does not need that bound.
    if (first)
        *first = int(from);
    if (last)
        *last = int(to);
    GetRightParen();
}

void Macro::GetSingleDimensionArrayIndex(int &index, Variable &array)
{
    if (currentCode == Token::Aborted)
        return;
    int written = 0;
    GetInt(written);
    if (currentCode == Token::Aborted)
        return;
    // Macros count from 1 outside C, so a written 3 becomes 2, and a written 0 becomes -1, which
    // the check refuses. The subtraction is done in 64 bits so that the smallest int cannot
    // overflow.
    const qint64 zeroBased = flavour == Flavour::C ? written : qint64(written) - 1;
    if (checkSingleDimensionIndex(zeroBased, array))
        index = int(zeroBased);
}

void Macro::GetArrayIndex(int dimension, int &index, Variable &array)
{
    if (currentCode == Token::Aborted)
        return;
    int written = 0;
    GetInt(written);
    if (currentCode == Token::Aborted)
        return;
    // Same conversion as for a flat index, but the check is against the size of one dimension,
    // with dimension itself counted from 1.
    const qint64 zeroBased = flavour == Flavour::C ? written : qint64(written) - 1;
    if (checkIndex(dimension, zeroBased, array))
        index = int(zeroBased);
}

namespace {

void writeIndexLine(Macro &m, const QString &label, const char *equals, qint64 number)
{
    QString line = label + QLatin1String(equals) + QString::number(number);
    emit m.writeString(1, 0, line);
}

// Called after the index lines have been emitted, so the numbers precede the error; the flush then
// asks for the buffered text to be shown.
void reportOutOfRange(Macro &m)
{
    m.MacroError(m.message(Msg::ArrayIndexOutOfRange), true);
    emit m.flushTextWindowBuffer();
}

} // namespace

bool Macro::checkSingleDimensionIndex(qint64 index, Variable &array)
{
    const qint64 size = array.size();
    if (index >= 0 && index < size)
        return true;
    // Turned back into the macro's own counting, so the user sees the number as written: in an
    // array of 10, zero-based 10 is reported as 11 outside C.
    const qint64 written = flavour == Flavour::C ? index : index + 1;
    writeIndexLine(*this, tr("Array index"), " =\t", written);
    writeIndexLine(*this, tr("Array size"), " = \t", size);
    reportOutOfRange(*this);
    return false;
}

bool Macro::checkIndex(int dimension, qint64 index, Variable &array)
{
    // With at most one dimension the requested dimension is ignored and the whole size is the
    // limit.
    if (array.dimensionCount <= 1)
        return checkSingleDimensionIndex(index, array);
    const int dimensions = array.dimensionCount;
    // Has to come before dimensionSizes is read, because dimension - 1 is used as its subscript.
    // Six is also the most that readIndexes() collects.
    if (dimension < 1 || dimension > dimensions || dimension > 6) {
        writeIndexLine(*this, tr("Requested dimension"), " =\t", dimension);
        writeIndexLine(*this, tr("Array dimensions"), " = \t", dimensions);
        reportOutOfRange(*this);
        return false;
    }
    const qint64 size = array.dimensionSizes[dimension - 1];
    if (index >= 0 && index < size)
        return true;
    const qint64 written = flavour == Flavour::C ? index : index + 1;
    writeIndexLine(*this, tr("Array dimension"), " =\t", dimension);
    writeIndexLine(*this, tr("Array index"), " =\t", written);
    writeIndexLine(*this, tr("Array size in this dimension"), " = \t", size);
    reportOutOfRange(*this);
    return false;
}

// ---- print-style argument lists ----

void Macro::GetWriteParameters(QString &text)
{
    // Emptied at once and filled only by the last line, so a list that fails halfway yields empty
    // text, not the part read so far.
    text.clear();
    if (currentCode == Token::Aborted)
        return;
    // Remembered now because a built-in among the arguments replaces currentBuiltInId, and the
    // spacing rule at the end of the loop still needs the command's own id.
    const quint16 id = currentBuiltInId;
    const bool mayOmitList = id == kPrintId || id == kPrintfId || id == kConcatId;
    // A bare command outside Basic ends here with empty text. GetNextToken() only looks ahead, so
    // the token that follows is left for the next reader.
    if (mayOmitList && flavour != Flavour::Basic && GetNextToken() != Token::LeftParen)
        return;

    const int figures = busy().significantFigures();
    // In Basic the parentheses are optional, so a first token other than "(" is put back and read
    // as the first argument.
    if (flavour == Flavour::Basic) {
        GetToken();
        if (currentCode != Token::LeftParen)
            PutTokenBack();
    } else {
        GetLeftParen();
        if (currentCode == Token::Aborted)
            return;
        if (flavour == Flavour::C && mayOmitList && GetNextToken() == Token::RightParen) {
            GetToken();
            return;
        }
    }

    QString result;
    // Each pass reads one argument and the separator after it. Strings are taken as single items
    // and added as they are; everything else is read as an expression and formatted.
    for (;;) {
        GetToken();
        if (currentCode == Token::Aborted)
            return;
        if (currentCode == Token::StringLiteral) {
            result += currentStringLiteral;
        } else if (currentCode == Token::VariableName
                   && currentValue.type.code == VariableType::String) {
            result += currentValue.value.string ? *currentValue.value.string : QString();
        } else if (currentCode == Token::VariableName
                   && currentValue.type.code == VariableType::StringArray) {
            Variable array = currentValue;
            GetToken();
            if (!isOpeningBracket(currentCode)) {
                MacroError(message(Msg::StringExpressionExpected), false);
                return;
            }
            int index = 0;
            GetSingleDimensionArrayIndex(index, array);
            GetRightArrayParen();
            if (currentCode == Token::Aborted)
                return;
            result += array.stringAt(unsigned(index));
        } else if (currentCode == Token::BuiltInStringFunction) {
            // GetString() reads its own first token, so the function name has to go back before
            // the call.
            PutTokenBack();
            QString piece;
            GetString(piece);
            if (currentCode == Token::Aborted)
                return;
            result += piece;
        } else {
            PutTokenBack();
            Variable v = GetExpression();
            if (currentCode == Token::Aborted) {
                v.deleteArray();
                return;
            }
            // A value may be followed by ":p", ":p:q" or "::q". The number read last sets the
            // precision, and without any the default figures apply.
            int precision = figures;
            GetToken();
            if (currentCode == Token::Colon) {
                GetToken();
                // One token of lookahead tells "::q" from ":p", since in the first form there is
                // no number to read between the colons.
                const bool secondFollows = currentCode == Token::Colon;
                PutTokenBack();
                if (!secondFollows) {
                    int p = precision;
                    GetInt(p);
                    precision = qBound(0, p, 100);
                    GetToken();
                }
                if (currentCode == Token::Colon) {
                    // In "v::q" only the first colon has been consumed by now; in "v:p:q" the
                    // second was read together with p.
                    if (secondFollows)
                        GetToken();
                    int p = precision;
                    GetInt(p);
                    precision = qBound(0, p, 12);
                } else {
                    PutTokenBack();
                }
            } else {
                PutTokenBack();
            }
            // Catches a failure anywhere in the format part, before anything of v is added to the
            // result.
            if (currentCode == Token::Aborted) {
                v.deleteArray();
                return;
            }
            switch (v.type.code) {
            case VariableType::Bool:
                result += v.value.boolValue ? QStringLiteral("true") : QStringLiteral("false");
                break;
            case VariableType::Int:
            case VariableType::Double:
                // The 'g' format counts significant digits, not decimals: 3.14159 with precision 3
                // gives 3.14.
                result += QString::number(scalarAsDouble(v), 'g', precision);
                break;
            case VariableType::String:
                result += v.value.string ? *v.value.string : QString();
                break;
            // A whole bool array or array list adds a plain 0 instead of its contents, while the
            // remaining array types are refused below.
            case VariableType::BoolArray:
            case VariableType::ArrayList:
                result += QStringLiteral("0");
                break;
            default:
                v.deleteArray();
                MacroError(message(Msg::CannotUseArrayHere), true);
                return;
            }
            v.deleteArray();
            // Only values from this branch get a trailing space, and not for the concat command.
            // Printing "n =" and 5 gives "n =5 " with the space at the end.
            if (id != kConcatId)
                result += QLatin1Char(' ');
        }

        GetToken();
        if (currentCode == Token::Comma)
            continue;
        // Without parentheses a Basic list ends at the first token that is neither a comma nor
        // ")"; it belongs to what follows and is put back.
        if (flavour == Flavour::Basic) {
            if (currentCode != Token::RightParen)
                PutTokenBack();
        } else if (currentCode != Token::RightParen) {
            MacroError(message(Msg::RightArrayParenExpected), false);
            return;
        }
        break;
    }
    text = result;
}
