// Array assignment statements: whole arrays, elements and C sub-arrays of
// numeric and bool arrays, string arrays and array lists.

#include "interpreter/Macro.h"

#include "interpreter/ValueKinds.h"

using namespace valueKinds;

namespace {

bool isOpeningBracket(quint16 c) { return c == Token::LeftBracket || c == Token::LeftParen; }

// Both tokens start an assignment here, whatever the flavour.
bool isAssignment(quint16 c) { return c == Token::Assign || c == Token::Equal; }

// Sends the scan back to the start of the statement. The token codes are reset too, so that
// nothing of the tokens already read is taken for the current or previous one.
void rewindTo(Macro &m, const char *position)
{
    if (m.currentCode == Token::Aborted)
        return; // after an error the scan lies on the text
    m.scanPosition = position;
    m.previousPosition = position;
    m.currentCode = Token::Stray;
    m.previousCode = Token::Stray;
}

// The indexes after an array's name (its "[" or "(" is current): one flat index,
// or in C one bracketed index per dimension. given counts the indexes read;
// indexes[0] holds the flat index when single is set.
bool readIndexes(Macro &m, Variable &array, unsigned *indexes, unsigned &given, bool &single)
{
    // Outside C an array with several dimensions is still addressed by one flat index.
    single = m.flavour != Flavour::C || array.dimensionCount <= 1;
    if (single) {
        int index = 0;
        m.GetSingleDimensionArrayIndex(index, array);
        m.GetRightArrayParen();
        indexes[0] = unsigned(index);
        given = 1;
        return m.currentCode != Token::Aborted;
    }
    // The caller provides room for six indexes, so reading stops there even if the array claims
    // more dimensions.
    const unsigned dimensions = unsigned(qMin(array.dimensionCount, 6));
    given = 0;
    for (;;) {
        int index = 0;
        m.GetArrayIndex(int(given) + 1, index, array);
        m.GetRightArrayParen();
        if (m.currentCode == Token::Aborted)
            return false;
        indexes[given++] = unsigned(index);
        // Stops before reading another token, so the assignment sign after the last possible index
        // is left for the caller.
        if (given == dimensions)
            return true;
        m.GetToken();
        // Fewer indexes than dimensions are allowed: on a three-dimensional array "[1][2]" returns
        // with given at 2, which the caller treats as a sub-array.
        if (m.currentCode != Token::LeftBracket) {
            m.PutTokenBack();
            return true;
        }
    }
}

// The storage of this value must not stay shared with the variable it came from.
bool ownCopy(Variable &v) { return !v.reference || v.deepCopy(); }

} // namespace

// Makes value fit to be stored in a variable of the given type: with equal types it only makes
// sure the storage is its own, otherwise it converts. The callers report false as lack of memory
// unless the run is already aborted.
bool Macro::deepCopyOrConvert(Variable &value, VariableType type)
{
    if (value.type == type)
        return ownCopy(value);
    switch (type.code) {
    case VariableType::ShortArray:
        return value.convertToShortArray();
    case VariableType::IntArray:
        return value.convertToIntArray();
    case VariableType::FloatArray:
        return value.convertToFloatArray();
    case VariableType::DoubleArray:
        return value.convertToDoubleArray();
    case VariableType::BoolArray:
        return value.convertToBoolArray();
    case VariableType::ScaledShortArray:
        return value.convertToScaledShortArray();
    case VariableType::SeriesArray:
        // The error is raised here, which is why callers test for Aborted before adding their own
        // message.
        MacroError(tr("Cannot assign a numeric array to a series array. Use FillArray() instead."), true);
        return false;
    default:
        return false;
    }
}

// For errors found after the right-hand side has been evaluated, when its value has to be released
// as well as reported.
void Macro::assignmentError(const QString &message, Variable &value)
{
    MacroError(message, true);
    value.deleteArray();
}

void Macro::DoArrayAssignment()
{
    if (currentCode == Token::Aborted)
        return;
    // A statement can begin with an array name without being an assignment. This position allows
    // it to be read again from the start as an expression.
    const char *statementStart = previousPosition;
    StackLocation location = currentLocation;
    // Element writes go through this copy and are never stored back to the stack, so they depend
    // on its sharing the variable's storage.
    Variable array = currentValue;

    GetToken();
    if (isOpeningBracket(currentCode)) {
        unsigned indexes[6] = {};
        unsigned given = 0;
        bool single = true;
        if (!readIndexes(*this, array, indexes, given, single))
            return;
        GetToken();
        if (isAssignment(currentCode)) {
            if (single) {
                DoArrayElementAssignment(array, int(indexes[0]));
            } else if (int(given) == array.dimensionCount) {
                // The last index runs fastest. For a 3 by 4 array, "[1][2]" gives 0 * 3 + 1 = 1,
                // then 1 * 4 + 2 = 6.
                qint64 flat = 0;
                for (unsigned k = 0; k < given; ++k)
                    flat = flat * array.dimensionSizes[k] + indexes[k];
                DoArrayElementAssignment(array, int(flat));
            } else {
                DoSubArrayAssignment(array, given, indexes);
            }
            return;
        }
    } else if (isAssignment(currentCode)) {
        Variable v = GetExpression();
        if (currentCode == Token::Aborted) {
            v.deleteArray();
            return;
        }
        if (!isPlainArray(v)) {
            assignmentError(message(Msg::ArrayExpressionExpected), v);
            return;
        }
        // Only the number of dimensions has to agree. The sizes may differ, because the variable
        // receives a new array instead of being filled.
        if (v.dimensionCount != array.dimensionCount) {
            assignmentError(message(Msg::ArrayDimensionsDontMatch), v);
            return;
        }
        if (!deepCopyOrConvert(v, array.type)) {
            if (currentCode != Token::Aborted)
                MacroError(message(Msg::NotEnoughMemory), true);
            v.deleteArray();
            return;
        }
        // The stored value keeps its storage, so v is not released on this path.
        SetStackVariable(location, v);
        return;
    }
    if (currentCode == Token::Aborted)
        return;
    rewindTo(*this, statementStart);
    EvaluateExpression();
}

void Macro::DoArrayElementAssignment(Variable &array, int index)
{
    Variable v = GetExpression();
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return;
    }
    if (!isScalar(v)) {
        assignmentError(message(Msg::CannotAssignArrayOrString), v);
        return;
    }
    // The right-hand side has been evaluated by now; an index outside the array then ends the
    // assignment without a message.
    if (index < 0 || unsigned(index) >= array.size())
        return;
    if (array.type.code == VariableType::BoolArray) {
        bool *data = array.boolData();
        if (v.type.code == VariableType::Bool) {
            if (data)
                data[index] = v.value.boolValue;
        } else if (flavour == Flavour::C) {
            // Only C lets a number go into a bool array; the other flavours demand a logical
            // value.
            array.set(unsigned(index), scalarAsDouble(v));
        } else {
            MacroError(message(Msg::LogicalExpressionExpected), true);
        }
        return;
    }
    array.set(unsigned(index), scalarAsDouble(v));
}

void Macro::DoSubArrayAssignment(Variable &array, unsigned given, unsigned *indices)
{
    Variable v = GetExpression();
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return;
    }
    if (!isPlainArray(v)) {
        assignmentError(message(Msg::ArrayExpressionExpected), v);
        return;
    }
    const int dimensions = array.dimensionCount;
    // The indexes given and the dimensions of the right-hand side must add up: in a 3 by 4 by 5
    // array, "[1]" needs a 4 by 5 array.
    if (v.dimensionCount + int(given) != dimensions) {
        assignmentError(message(Msg::ArrayDimensionsDontMatch), v);
        return;
    }
    qint64 length = 1;
    for (int k = int(given); k < dimensions; ++k) {
        if (dimensionSize(v, k - int(given)) != array.dimensionSizes[k]) {
            assignmentError(message(Msg::ArrayDimensionSizesDontMatch), v);
            return;
        }
        length *= array.dimensionSizes[k];
    }
    // Missing indexes count as 0. For "[1]" in a 3 by 4 by 5 array, start runs 1, 4, 20 and length
    // is 20, so elements 20 to 39 are replaced.
    qint64 start = 0;
    for (int k = 0; k < dimensions; ++k)
        start = start * array.dimensionSizes[k] + (k < int(given) ? indices[k] : 0);
    // Keeps the copy below within both arrays. Nothing is written if the range does not fit.
    if (length <= 0 || start + length > qint64(array.size()) || length > qint64(v.size())) {
        v.deleteArray();
        return;
    }

    const quint32 first = quint32(start);
    const quint32 last = quint32(start + length - 1);
    const bool boolTarget = array.type.code == VariableType::BoolArray;
    const bool boolSource = v.type.code == VariableType::BoolArray;
    if (boolTarget || boolSource) {
        // Bool arrays are copied element by element; a true element counts 1.
        for (quint32 j = 0; j <= last - first; ++j) {
            const double x = boolSource ? (v.boolData()[j] ? 1.0 : 0.0) : v.at(j);
            array.set(first + j, x);
        }
    } else {
        array.replaceRangeWithArray(first, last, v);
    }
    // The elements have been copied into the target, so the source is no longer needed.
    v.deleteArray();
}

void Macro::DoStringArrayAssignment()
{
    if (currentCode == Token::Aborted)
        return;
    const char *statementStart = previousPosition;
    StackLocation location = currentLocation;
    Variable array = currentValue;

    GetToken();
    if (isOpeningBracket(currentCode)) {
        int index = 0;
        GetSingleDimensionArrayIndex(index, array);
        GetRightArrayParen();
        if (currentCode == Token::Aborted)
            return;
        GetToken();
        if (isAssignment(currentCode)) {
            QString text;
            GetStringExpression(text);
            // The element changes only once its new text has been read without an error.
            if (currentCode != Token::Aborted)
                array.setString(unsigned(index), text);
            return;
        }
    } else if (isAssignment(currentCode)) {
        Variable v = GetExpression();
        if (currentCode == Token::Aborted) {
            v.deleteArray();
            return;
        }
        if (v.type.code != VariableType::StringArray) {
            assignmentError(message(Msg::StringArrayVariableExpected), v);
            return;
        }
        // In "b = a" the value still refers to a's storage; without a copy of its own, later
        // changes to one array would show in the other.
        if (!ownCopy(v)) {
            assignmentError(message(Msg::NotEnoughMemory), v);
            return;
        }
        SetStackVariable(location, v);
        return;
    }
    if (currentCode == Token::Aborted)
        return;
    rewindTo(*this, statementStart);
    EvaluateExpression();
}

void Macro::DoArrayListAssignment()
{
    if (currentCode == Token::Aborted)
        return;
    const char *statementStart = previousPosition;
    Variable list = currentValue;

    GetToken();
    if (!isOpeningBracket(currentCode)) {
        if (currentCode == Token::Aborted)
            return;
        // A list name without an index prints a summary: a list of three arrays gives "array list[
        // 3 ]". The token after the name is put back for the next statement.
        QString text = QStringLiteral("array list");
        text += QStringLiteral("[ ") + QString::number(list.size()) + QStringLiteral(" ]");
        emit writeString(short(expressionLineBreaks), 0, text);
        expressionLineBreaks = 1;
        pendingLineBreaks = 0;
        PutTokenBack();
        return;
    }
    int index = 0;
    GetSingleDimensionArrayIndex(index, list);
    GetRightArrayParen();
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    if (!isAssignment(currentCode)) {
        if (currentCode == Token::Aborted)
            return;
        rewindTo(*this, statementStart);
        EvaluateExpression();
        return;
    }
    Variable v = GetExpression();
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return;
    }
    if (!isPlainArray(v)) {
        assignmentError(message(Msg::ArrayExpressionExpected), v);
        return;
    }
    Variable *element = list.arrayListElement(unsigned(index));
    if (!element) {
        v.deleteArray();
        return;
    }
    // Converted to the type the element already has, so assigning does not change the type of a
    // list entry.
    if (!deepCopyOrConvert(v, element->type)) {
        if (currentCode != Token::Aborted)
            MacroError(message(Msg::NotEnoughMemory), true);
        v.deleteArray();
        return;
    }
    // Released only now that v is complete and owns its storage, because the right-hand side may
    // have been this same element. From here on the list owns v.
    element->deleteArray();
    *element = v;
}
